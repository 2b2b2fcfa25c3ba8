-- The smallest game: a few bodies from a level fall on the ground, under a text.
-- This file runs in the game's table: the engine's functions and values are globals
-- here, and the standard libraries and res are reached through _G.
local res, ipairs = _G.res, _G.ipairs

zoomLevel = 1                            -- the engine adds pinch zoom to it
scoreTable = { blocks = { score = 0 } }  -- every contact of two bodies reads it

function updateValues() end

function createStartUpAssets()
  res.createSpriteSheet(imagePath .. "/shapes.sheet")
  res.createBitmapFont(fontPath .. "/text.font")
  res.useFont("text")
  setBGColor(40, 60, 90)
  setTopLeft(0, -290)                    -- the world pixel at the screen's top-left corner
  objects.world, objects.joints = {}, {}
  loadLevel(levelPath .. "/level1")
  for i, b in ipairs(loadedObjects.bodies) do
    local kind, name = blockTable[b[1]], b[1] .. i
    if kind.radius then
      createCircle(name, kind.sprite, b[2], b[3], kind.radius, kind.density, 0.6, 0.3, false)
    else
      createBox(name, kind.sprite, b[2], b[3], kind.width, kind.height, kind.density, 0.6, 0.1, true, false)
    end
  end
end

function update(dt)
  drawGameNative()                       -- the bodies, through the camera
  setRenderState(0, 0, 1, 1, 0, 0, 0)    -- back to screen pixels for the text
  res.drawString("", "Hello, world", 240, 60, "TOP", "HCENTER")
end

function blockCollision(a, b, blow, damaged) end
function gamePaused() setPhysicsEnabled(false) end
function gameResumed() setPhysicsEnabled(true) end
