-- Level 2, at dusk: two rock pillars carrying a plank over a gloop, a wheel on a
-- table on the pedestal, a gloop in the open guarded by an ice ball, and a rock on a
-- rope that a lucky shot sets swinging.
filename = "level2.lua"
name = "level2"
title = "LEVEL_2"
theme = "dusk"
width = 44
scale = 0.7
stones = 3
sling = { x = 6, y = 0 }
objects = {
  { "rockBox", x = 21, y = -0.75 },
  { "rockBox", x = 21, y = -2.25 },
  { "rockBox", x = 25, y = -0.75 },
  { "rockBox", x = 25, y = -2.25 },
  { "woodPlank", x = 23, y = -3.25 },
  { "gloop", x = 23, y = -0.7 },
  { "woodBox", x = 23, y = -4.5 },
  { "rockHex", x = 23, y = -6.2 },
  { "pedestal", x = 31, y = -0.75 },
  { "woodPost", x = 29.25, y = -3 },
  { "woodPost", x = 32.75, y = -3 },
  { "woodPlank", x = 31, y = -4.75 },
  { "gloop", x = 31, y = -2.2 },
  { "wheel", x = 31, y = -6 },
  { "iceBall", x = 36, y = -0.5 },
  { "gloop", x = 37.5, y = -0.7 },
  { "hook", name = "hook", x = 36.5, y = -10 },
  { "rockBall", name = "weight", x = 36.5, y = -7 },
}
joints = {
  { name = "rope", a = "hook", b = "weight" },
}
