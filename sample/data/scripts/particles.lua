-- The debris effects, read into particleTable at every level load. Positions are world
-- pixels; velocities and gravity in pixels per second (and squared); angular velocity
-- in radians per second; lifeTime in seconds. A particle that drops below the ground
-- line (y > 0) is gone.
particles = {
  wood = { sheet = "PARTICLES", sprites = { "WOOD_CHIP_1", "WOOD_CHIP_2", "WOOD_CHIP_3" },
           minVel = -170, maxVel = 170, minAngleVel = -9, maxAngleVel = 9,
           minScaleBegin = 0.9, maxScaleBegin = 1.4, minScaleEnd = 0.5, maxScaleEnd = 0.9,
           lifeTime = 1.4, gravityX = 0, gravityY = 520 },
  rock = { sheet = "PARTICLES", sprites = { "ROCK_CHIP_1", "ROCK_CHIP_2" },
           minVel = -130, maxVel = 130, minAngleVel = -6, maxAngleVel = 6,
           minScaleBegin = 0.8, maxScaleBegin = 1.3, minScaleEnd = 0.7, maxScaleEnd = 1,
           lifeTime = 1.4, gravityX = 0, gravityY = 600 },
  ice = { sheet = "PARTICLES", sprites = { "ICE_CHIP_1" },
          minVel = -150, maxVel = 150, minAngleVel = -4, maxAngleVel = 4,
          minScaleBegin = 0.5, maxScaleBegin = 1.2, minScaleEnd = 0.2, maxScaleEnd = 0.4,
          lifeTime = 0.9, gravityX = 0, gravityY = 450 },
  gloop = { sheet = "PARTICLES", sprites = { "GOO_1", "GOO_2", "GOO_3" },
            minVel = -190, maxVel = 190, minAngleVel = -3, maxAngleVel = 3,
            minScaleBegin = 0.8, maxScaleBegin = 1.3, minScaleEnd = 0.3, maxScaleEnd = 0.6,
            lifeTime = 1.2, gravityX = 0, gravityY = 480 },
  dust = { sheet = "PARTICLES", sprites = { "DUST_1", "DUST_2", "DUST_3", "DUST_4" }, animation = "lifeTime",
           minVel = -25, maxVel = 25, minAngleVel = -1, maxAngleVel = 1,
           minScaleBegin = 0.8, maxScaleBegin = 1.1, minScaleEnd = 1.3, maxScaleEnd = 1.8,
           lifeTime = 0.7, gravityX = 0, gravityY = -30 },
}
