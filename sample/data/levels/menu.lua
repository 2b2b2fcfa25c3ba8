-- The scene behind the main menu.
filename = "menu.lua"
name = "menu"
theme = "meadow"
width = 40
scale = 0.75
objects = {
  { "pedestal", x = 27, y = -0.75 },
  { "woodPost", x = 25.25, y = -3 },
  { "woodPost", x = 28.75, y = -3 },
  { "woodPlank", x = 27, y = -4.75 },
  { "gloop", x = 27, y = -2.2 },
  { "woodBox", x = 27, y = -6 },
  { "woodRoof", x = 27, y = -7.75 },
  { "iceBox", x = 33, y = -0.5 },
  { "iceBox", x = 33, y = -1.5 },
  { "rockBox", x = 35, y = -0.75 },
}
