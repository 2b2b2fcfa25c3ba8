achievementIds = {"first"}
