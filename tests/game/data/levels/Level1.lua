filename = "Level1.lua"
stars = 3
