-- The social service's leaderboard of each level (leaderboards).
level1 = "tumble.level1"
level2 = "tumble.level2"
