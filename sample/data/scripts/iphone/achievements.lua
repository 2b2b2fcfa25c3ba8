-- The social service's achievements, run in the game's own table.
achievementIds = {
  firstClear = "tumble.first_clear",
  threeStars = "tumble.three_stars",
}
