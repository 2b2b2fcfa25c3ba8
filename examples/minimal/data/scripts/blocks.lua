-- Read by every loadLevel into blockTable: the kinds of bodies, by name. Sizes are
-- world units (20 pixels each); a density of 0 makes a body static.
ground = { sprite = "ground", width = 24, height = 1, density = 0 }
box = { sprite = "box", width = 1, height = 1, density = 1 }
ball = { sprite = "ball", radius = 0.5, density = 2 }
