-- Level 1: a tower on a stone pedestal with a gloop inside and one on top, a gloop
-- behind ice, and a rock hanging on a rope in the way.
filename = "level1.lua"
name = "level1"
title = "LEVEL_1"
theme = "meadow"
width = 40
scale = 0.75
stones = 3
sling = { x = 6, y = 0 }
objects = {
  { "pedestal", x = 26, y = -0.75 },
  { "woodPost", x = 24.25, y = -3 },
  { "woodPost", x = 27.75, y = -3 },
  { "woodPlank", x = 26, y = -4.75 },
  { "gloop", x = 26, y = -2.2 },
  { "woodBox", x = 26, y = -6 },
  { "woodRoof", x = 26, y = -7.75 },
  { "gloop", x = 24.3, y = -5.7 },
  { "iceBox", x = 31.5, y = -0.5 },
  { "iceBox", x = 31.5, y = -1.5 },
  { "gloop", x = 33, y = -0.7 },
  { "rockBox", x = 34.75, y = -0.75 },
  { "hook", name = "hook", x = 18, y = -11 },
  { "rockBall", name = "weight", x = 18, y = -7.5 },
}
joints = {
  { name = "rope", a = "hook", b = "weight" },
}
