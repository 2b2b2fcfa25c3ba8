filename = "Level1.lua"
world = {}
