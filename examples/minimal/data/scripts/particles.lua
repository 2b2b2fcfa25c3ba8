-- Read by every loadLevel into particleTable: the particle effects. This game has none.
particles = {}
