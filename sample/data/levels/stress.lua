-- Not a level to play: 200 bodies dropped in rows onto the ground, where they settle
-- into a pile. The frame harness measures it (bench/); nothing breaks.
filename = "stress.lua"
name = "stress"
theme = "meadow"
width = 40
scale = 0.5
stones = 1
sling = { x = 4, y = 0 }
noDamage = true
pile = { count = 200, x = 20, width = 16, rowGap = 1.3, kinds = { "iceBox", "iceBall", "rockBox", "rockHex" } }
objects = {}
