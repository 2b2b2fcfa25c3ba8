-- A level: its table becomes loadedObjects. It must name its own file. The ground's
-- top is at y = 0; up is negative y.
filename = "level1.lua"
bodies = {
  { "ground", 12, 0.5 },
  { "box", 11, -0.5 }, { "box", 13, -0.5 }, { "box", 12, -1.5 }, { "box", 12, -2.5 },
  { "ball", 12.3, -13 },
}
