-- Level 1: a tower on a stone pedestal with a gloop inside and one on top, a gloop
-- behind ice, and a rock hanging on a rope in the way.
filename = "level1.lua"
name = "level1"
title = "LEVEL_1"
theme = "meadow"
width = 36
scale = 0.66
stones = 3
sling = { x = 5, y = 0 }
objects = {
  { "pedestal", x = 23, y = -0.75 },
  { "woodPost", x = 21.25, y = -3 },
  { "woodPost", x = 24.75, y = -3 },
  { "woodPlank", x = 23, y = -4.75 },
  { "gloop", x = 23, y = -2.2 },
  { "woodBox", x = 23, y = -6 },
  { "woodRoof", x = 23, y = -7.75 },
  { "gloop", x = 21.3, y = -5.7 },
  { "iceBox", x = 28.5, y = -0.5 },
  { "iceBox", x = 28.5, y = -1.5 },
  { "gloop", x = 30, y = -0.7 },
  { "rockBox", x = 31.75, y = -0.75 },
  { "hook", name = "hook", x = 15.5, y = -11 },
  { "rockBall", name = "weight", x = 15.5, y = -7.5 },
}
joints = {
  { name = "rope", a = "hook", b = "weight" },
}
