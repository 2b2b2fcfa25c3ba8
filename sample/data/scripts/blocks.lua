-- The tuning of the game's objects, read into blockTable at every level load.
--
-- kinds: what the levels place. Sizes are world units (20 pixels each) and must match
-- the sprites, which are painted at exactly that size (sample/generate/Art.cpp);
-- density 0 makes a static object. material names the sound, the debris and the stone's
-- damage factor; strength and defence feed the engine's damage model (an object breaks
-- when its strength falls below 0); score is what breaking it is worth; roll gives a
-- circle its rolling sound; mask draws a static object's shape with another image's
-- surface; target marks what the player must knock out.
kinds = {
  woodBox = { shape = "box", sprite = "WOOD_BOX", width = 2, height = 2, material = "wood",
              density = 1, friction = 0.7, restitution = 0.05, strength = 8, defence = 1, score = 50 },
  woodPlank = { shape = "box", sprite = "WOOD_PLANK", width = 4, height = 0.5, material = "wood",
                density = 1, friction = 0.7, restitution = 0.05, strength = 5, defence = 0.5, score = 30 },
  woodPost = { shape = "box", sprite = "WOOD_POST", width = 0.5, height = 3, material = "wood",
               density = 1, friction = 0.7, restitution = 0.05, strength = 5, defence = 0.5, score = 30 },
  woodRoof = { shape = "polygon", sprite = "WOOD_ROOF", width = 3, height = 1.5, material = "wood",
               points = { { -1.5, 0.75 }, { 1.5, 0.75 }, { 0, -0.75 } },
               density = 1, friction = 0.7, restitution = 0.05, strength = 6, defence = 1, score = 40 },
  wheel = { shape = "circle", sprite = "WHEEL", radius = 1, material = "wood", roll = "wood",
            density = 1, friction = 0.8, restitution = 0.1, strength = 10, defence = 1, score = 60 },
  rockBox = { shape = "box", sprite = "ROCK_BOX", width = 1.5, height = 1.5, material = "rock",
              density = 2.5, friction = 0.8, restitution = 0.02, strength = 20, defence = 3, score = 100 },
  rockHex = { shape = "polygon", sprite = "ROCK_HEX", width = 1.6, height = 1.4, material = "rock",
              points = { { 0.8, 0 }, { 0.4, 0.6928 }, { -0.4, 0.6928 }, { -0.8, 0 }, { -0.4, -0.6928 }, { 0.4, -0.6928 } },
              density = 2.5, friction = 0.8, restitution = 0.05, strength = 16, defence = 3, score = 100 },
  rockBall = { shape = "circle", sprite = "ROCK_BALL", radius = 0.6, material = "rock", roll = "rock",
               density = 3, friction = 0.6, restitution = 0.1, strength = 20, defence = 3, score = 100 },
  iceBox = { shape = "box", sprite = "ICE_BOX", width = 1, height = 1, material = "ice",
             density = 0.6, friction = 0.2, restitution = 0.1, strength = 2, defence = 0, score = 20 },
  iceBall = { shape = "circle", sprite = "ICE_BALL", radius = 0.5, material = "ice", roll = "light",
              density = 0.6, friction = 0.2, restitution = 0.3, strength = 2, defence = 0, score = 20 },
  gloop = { shape = "circle", sprite = "GLOOP", hurtSprite = "GLOOP_HURT", radius = 0.7, material = "gloop",
            density = 0.8, friction = 0.5, restitution = 0.3, strength = 3, defence = 0.3, score = 500, target = true },
  hook = { shape = "box", sprite = "HOOK", width = 0.5, height = 0.5, material = "rock", density = 0,
           collides = false },
  pedestal = { shape = "box", sprite = "PEDESTAL", width = 6, height = 1.5, material = "rock", density = 0,
               friction = 0.9, mask = "ROCK_TEXTURE" },
  ground = { shape = "box", sprite = "", width = 1, height = 10, material = "ground", density = 0, friction = 0.9,
             restitution = 0.05 },
  stone = { shape = "circle", sprite = "STONE", radius = 0.5, material = "stone", bird = true,
            density = 3, friction = 0.6, restitution = 0.3, damageFactors = "stone" },
}

-- How hard the stone hits each material (damageMultiplier) and how much of its speed it
-- keeps when it breaks through (velocityMultiplier); missing materials count 1.
damageFactors = {
  stone = {
    damageMultiplier = { wood = 2, rock = 0.8, ice = 3, gloop = 2.5, ground = 0 },
    velocityMultiplier = { wood = 0.8, rock = 0.5, ice = 1, gloop = 0.9 },
  },
}

-- The themes: sky and ground colours, background layers from back to front ({ sheet,
-- sprite, scroll factor, scale }) and the foreground along the ground.
themes = {
  meadow = {
    color = { r = 142, g = 204, b = 236 },
    groundColor = { r = 112, g = 80, b = 46 },
    bgLayers = {
      { "THEMES", "CLOUDS_DAY", 0.1, 1 },
      { "THEMES", "HILLS_FAR_DAY", 0.3, 1 },
      { "THEMES", "HILLS_NEAR_DAY", 0.6, 1 },
    },
    fgLayers = { { "THEMES", "GRASS_DAY" } },
  },
  dusk = {
    color = { r = 70, g = 60, b = 116 },
    groundColor = { r = 56, g = 44, b = 52 },
    bgLayers = {
      { "THEMES", "CLOUDS_DUSK", 0.1, 1 },
      { "THEMES", "HILLS_FAR_DUSK", 0.3, 1 },
      { "THEMES", "HILLS_NEAR_DUSK", 0.6, 1.2 },
    },
    fgLayers = { { "THEMES", "GRASS_DUSK" } },
  },
}
