leaderboards = { { id = "1", name = "Level 1" } }
