-- Tumble: fling a stone with the sling and knock the gloops off their towers.
--
-- This is the game's main script. It runs in the game object's table, so its globals
-- are fields of that table beside the engine's functions and values; the standard
-- libraries and the objects res and particles are reached through _G. The engine calls
-- updateValues, createStartUpAssets, update, gamePaused, gameResumed, blockCollision
-- and birdCollision.
--
-- Screens: the menu (over a small scene, the level "menu"), a level being played, and
-- the result of a level over it. Coordinates: the screen is 480 x 320 pixels; the world
-- is in world units of 20 world pixels, y down, the ground's top at y = 0; the camera is
-- the world pixel at the screen's top-left corner and a scale (screen pixels per world
-- pixel).

local _G = _G
local pairs, ipairs, type, tostring = _G.pairs, _G.ipairs, _G.type, _G.tostring
local math, string, table, os = _G.math, _G.string, _G.table, _G.os
local res, particles = _G.res, _G.particles

-- ---- Tuning -------------------------------------------------------------------------

local SLING_REST_Y = -3.0      -- where the stone waits, above the sling's foot
local MAX_PULL = 3             -- the longest pull, world units
local POWER = 8                -- launch speed per world unit of pull
local GRAB_RADIUS = 34         -- screen pixels around the stone that pick it up
local TRAIL_EVERY = 0.04       -- seconds between trail dots
local GROUND_ON_SCREEN = 0.85  -- the ground line's height on the screen, from the top
local HIT_SOUND_GAP = 0.06     -- seconds between two hit sounds
local STONE_BONUS = 1000       -- for each stone left when a level is cleared

-- ---- State --------------------------------------------------------------------------

zoomLevel = 1                  -- the engine adds pinch zoom to it; the game keeps its scale
mode = "start"                 -- "start", "menu", "play", "result"
clock = 0                      -- seconds since the game started
level = nil                    -- the loaded level's table
targets = {}                   -- names of the gloops still in the world
stats = { shots = 0, blockHits = 0, birdHits = 0, broken = 0, damage = 0 }
locale = "en_EN"

local camera = { x = 0, y = 0, scale = 0.75 }
shot = nil                     -- the stone in play and what it does
stonesLeft = 0
local serial = 0               -- for names of generated objects
local lastHitSound = -1
local pendingEffects = {}      -- debris to start after the physics step
local result = nil             -- what the result screen shows
local paused = false
local buttons = {}             -- this frame's buttons, for the next press

-- ---- Helpers ------------------------------------------------------------------------

local function clamp(v, lo, hi)
  if v < lo then return lo elseif v > hi then return hi else return v end
end

local function text(id)
  return res.getString("texts", id)
end

-- Screen-pixel drawing: no camera, no turn.
local function screenSpace()
  setRenderState(0, 0, 1, 1, 0, 0, 0)
end

-- World-pixel drawing through the camera, without a turn.
local function worldSpace()
  setRenderState(-camera.x, -camera.y, camera.scale, camera.scale, 0, 0, 0)
end

-- The world point (world units) under a screen pixel.
local function screenToWorld(sx, sy)
  return (sx / camera.scale + camera.x) / 20, (sy / camera.scale + camera.y) / 20
end

local function worldToScreen(wx, wy)
  return (wx * 20 - camera.x) * camera.scale, (wy * 20 - camera.y) * camera.scale
end

-- Where an object is on the screen, in pixels: for whoever drives the game from
-- outside (the tests).
function screenPosition(name)
  local t = objects.world[name]
  return worldToScreen(t.x, t.y)
end

-- Literal text (the set "" holds no texts, so the text itself is drawn).
local function drawText(s, x, y, v, h)
  res.drawString("", s, x, y, v or "TOP", h or "LEFT")
end

local function playSound(key, volume, track)
  res.playAudio(key, volume or 1, false, track or 1)
end

local function button(id, x, y, sprite, label, action)
  res.drawSprite("UI", sprite, x, y)
  local w, h = res.getSpriteBounds("UI", sprite)
  res.useFont("small")
  res.drawString("texts", label, x, y, "VCENTER", "HCENTER")
  buttons[#buttons + 1] = { id = id, x = x - w / 2, y = y - h / 2, w = w, h = h, action = action }
end

-- The button under a press of this frame, or nil.
local function pressedButton()
  if not keyPressed.LBUTTON then return nil end
  for _, b in ipairs(buttons) do
    if cursor.x >= b.x and cursor.x < b.x + b.w and cursor.y >= b.y and cursor.y < b.y + b.h then return b end
  end
  return nil
end

local function useLocale(code)
  locale = code
  res.loadLocale("texts", code)
  res.useLocale(code)
end

-- ---- The world ----------------------------------------------------------------------

-- Creates an object of a kind of blockTable at (x, y) and gives its description table
-- what the damage model and this script read.
local function createThing(kindName, name, x, y, width)
  local k = blockTable.kinds[kindName]
  local density = k.density or 0
  local friction = k.friction or 0.6
  local restitution = k.restitution or 0.1
  local bird = k.bird == true
  if k.shape == "box" then
    createBox(name, k.sprite, x, y, width or k.width, k.height, density, friction, restitution, k.collides ~= false, bird)
  elseif k.shape == "circle" then
    createCircle(name, k.sprite, x, y, k.radius, density, friction, restitution, bird)
  else
    clearVertices()
    for _, p in ipairs(k.points) do addVertex(p[1], p[2]) end
    createPolygon(name, k.sprite, x, y, k.width, k.height, density, friction, restitution, false, bird)
  end
  local t = objects.world[name]
  t.kind = kindName
  t.material = k.material
  if k.strength and not level.noDamage then
    t.strength = k.strength
    t.defence = k.defence or 0
  end
  if k.damageFactors then t.damageFactors = k.damageFactors end
  if k.roll then setMaterial(name, k.roll) end
  if k.mask then setTexture(name, k.mask) end
  if k.target then targets[name] = true end
  return t
end

local function newName(kind)
  serial = serial + 1
  return kind .. serial
end

-- Puts the next stone on the sling, held still until it is flung.
local function loadStone()
  local name = newName("stone")
  createThing("stone", name, level.sling.x, SLING_REST_Y)
  setObjectParameter(name, 2, 0)
  shot = { name = name, state = "aiming", time = 0, trail = 0, puffed = false, quiet = 0 }
end

-- Loads a level file (a name of the folder levels) and builds its world, to be played;
-- returns whether it loaded.
function startLevel(name)
  loadLevel(levelPath .. "/" .. name)
  if loadedObjects == nil or loadedObjects.filename ~= name .. ".lua" then return false end
  level = loadedObjects
  objects.world = {}
  objects.joints = {}
  targets = {}
  pendingEffects = {}
  scoreTable = { blocks = { score = 0 } }
  result = nil
  shot = nil
  serial = 0
  setTheme(level.theme)
  setLevelLimits(-10, 0, level.width + 10, 0)
  setPhysicsEnabled(not paused)

  -- Nothing in the starting layout should hurt itself while it settles.
  setEditing(true)
  settleTime = 0.5

  createThing("ground", "ground", level.width / 2, 5, level.width + 80)
  for _, o in ipairs(level.objects) do
    createThing(o[1], o.name or newName(o[1]), o.x, o.y)
  end
  for _, j in ipairs(level.joints or {}) do
    createJoint(j.name, j.a, j.b, 1, 0)
  end
  if level.pile then
    local p = level.pile
    local perRow = math.floor(p.width / 1.6)
    for i = 0, p.count - 1 do
      local row, column = math.floor(i / perRow), i % perRow
      local x = p.x - p.width / 2 + (column + 0.5) * (p.width / perRow) + (row % 2) * 0.3
      createThing(p.kinds[i % #p.kinds + 1], newName("pile"), x, -2 - row * p.rowGap)
    end
  end

  camera.scale = level.scale or 0.75
  camera.x = 0
  camera.y = -320 * GROUND_ON_SCREEN / camera.scale
  setWorldScale(camera.scale)
  stonesLeft = level.stones or 0
  if level.sling then loadStone() end
  mode = "play"
  return true
end

local function showMenu()
  startLevel("menu")
  mode = "menu"
end

local function breakObject(name, t)
  local kind = blockTable.kinds[t.kind]
  local effect = t.material
  if particleTable.particles[effect] then
    pendingEffects[#pendingEffects + 1] = { effect, 8, t.x * 20, t.y * 20 }
  end
  pendingEffects[#pendingEffects + 1] = { "dust", 3, t.x * 20, t.y * 20 }
  removeObject(name)
  objects.world[name] = nil
  if targets[name] then
    targets[name] = nil
    playSound("pop")
  else
    playSound("break", 0.8)
  end
  scoreTable.blocks.score = scoreTable.blocks.score + (kind.score or 0)
  stats.broken = stats.broken + 1
end

-- Breaks what lost all its strength, drops what left the level, hurts the gloops'
-- looks: after the physics step, never inside it.
local function tidyWorld()
  local doomed = {}
  for name, t in pairs(objects.world) do
    if type(t) == "table" and t.kind ~= "stone" then
      if (t.strength and t.strength < 0) or t.frozen then doomed[#doomed + 1] = name end
    end
  end
  table.sort(doomed)
  for _, name in ipairs(doomed) do breakObject(name, objects.world[name]) end
  for name in pairs(targets) do
    local t = objects.world[name]
    local k = blockTable.kinds[t.kind]
    if not t.hurt and t.strength and t.strength < k.strength * 0.6 then
      t.hurt = true
      setSprite(name, k.hurtSprite)
    end
  end
  for _, e in ipairs(pendingEffects) do particles.addParticles(e[1], e[2], e[3], e[4], 20, 20, 0) end
  pendingEffects = {}
end

function countTargets()
  local n = 0
  for _ in pairs(targets) do n = n + 1 end
  return n
end

local function finishLevel()
  local cleared = countTargets() == 0
  local score = scoreTable.blocks.score
  if cleared then score = score + stonesLeft * STONE_BONUS end
  scoreTable.blocks.score = score
  local stars = 0
  if cleared then
    for _, limit in ipairs(starTable[level.name] or {}) do
      if score >= limit then stars = stars + 1 end
    end
  end
  local best = highscores[level.name] or 0
  local newBest = score > best
  if newBest then highscores[level.name] = score end
  if stars > (highscores[level.name .. "_stars"] or 0) then highscores[level.name .. "_stars"] = stars end
  saveLuaFile("highscores.lua", "highscores", true)
  result = { cleared = cleared, score = score, stars = stars, newBest = newBest, bonus = cleared and stonesLeft or 0 }
  mode = "result"
  playSound(cleared and "win" or "lose")
end

-- ---- The shot -------------------------------------------------------------------------

local function stoneScreenPosition()
  local t = objects.world[shot.name]
  return worldToScreen(t.x, t.y)
end

local function updateShot(dt)
  if shot == nil then return end
  local t = objects.world[shot.name]
  if shot.state == "aiming" then
    local sx, sy = stoneScreenPosition()
    if keyPressed.LBUTTON then
      local dx, dy = cursor.x - sx, cursor.y - sy
      if dx * dx + dy * dy <= GRAB_RADIUS * GRAB_RADIUS then
        shot.state = "pulling"
        playSound("stretch", 0.7)
      end
    end
  end
  if shot.state == "pulling" then
    local wx, wy = screenToWorld(cursor.x, cursor.y)
    local dx, dy = wx - level.sling.x, wy - SLING_REST_Y
    local length = math.sqrt(dx * dx + dy * dy)
    if length > MAX_PULL then
      dx, dy = dx * MAX_PULL / length, dy * MAX_PULL / length
      length = MAX_PULL
    end
    setPosition(shot.name, level.sling.x + dx, SLING_REST_Y + dy)
    if not keyHold.LBUTTON then
      if length < 0.4 then
        setPosition(shot.name, level.sling.x, SLING_REST_Y)
        shot.state = "aiming"
      else
        setObjectParameter(shot.name, 2, 1)
        setVelocity(shot.name, -dx * POWER, -dy * POWER)
        setAngularVelocity(shot.name, -dx)
        startNewTrajectory()
        playSound("fling")
        shot.state = "flying"
        stonesLeft = stonesLeft - 1
        stats.shots = stats.shots + 1
      end
    end
  elseif shot.state == "flying" then
    shot.time = shot.time + dt
    shot.trail = shot.trail + dt
    if shot.trail >= TRAIL_EVERY and not shot.puffed then
      shot.trail = 0
      addToTrajectory(1, t.x * 20, t.y * 20)
    end
    -- The camera runs after the stone.
    local speed2 = t.xVel * t.xVel + t.yVel * t.yVel
    if speed2 < 0.5 then shot.quiet = shot.quiet + dt else shot.quiet = 0 end
    if shot.quiet > 0.6 or t.frozen or shot.time > 8 then
      shot.state = "settling"
      shot.time = 0
    end
  elseif shot.state == "settling" then
    shot.time = shot.time + dt
    if (not hasMovingObjects and shot.time > 0.5) or shot.time > 4 then
      removeObject(shot.name)
      objects.world[shot.name] = nil
      shot = nil
      if countTargets() == 0 or stonesLeft <= 0 then
        finishLevel()
      else
        loadStone()
      end
    end
  end
end

local function updateCamera(dt)
  local view = 480 / camera.scale
  local target = 0
  if shot and (shot.state == "flying" or shot.state == "settling") then
    target = objects.world[shot.name].x * 20 - view * 0.4
  elseif mode == "menu" then
    target = (level.width * 20 - view) * (0.5 + 0.5 * math.sin(clock * 0.15))
  end
  target = clamp(target, 0, math.max(0, level.width * 20 - view))
  camera.x = camera.x + (target - camera.x) * math.min(1, dt * 3)
  setTopLeft(camera.x, camera.y)
end

-- ---- Drawing --------------------------------------------------------------------------

local function drawRopes()
  worldSpace()
  for name, j in pairs(objects.joints) do
    if j.x1 then drawLine2D(j.x1 * 20, j.y1 * 20, j.x2 * 20, j.y2 * 20, 2, 60, 45, 30, 255) end
  end
end

-- The sling and its band: the back half behind the world, the front half over it.
local FORK_BACK = { -11, -62 }
local FORK_FRONT = { 11, -62 }

local function drawSlingBack()
  if not level.sling then return end
  worldSpace()
  local fx, fy = level.sling.x * 20, level.sling.y * 20
  res.drawSprite("BLOCKS", "SLING", fx, fy)
  if shot and shot.state ~= "flying" and shot.state ~= "settling" then
    local t = objects.world[shot.name]
    drawLine2D(fx + FORK_BACK[1], fy + FORK_BACK[2], t.x * 20, t.y * 20, 4, 70, 40, 20, 255)
  end
end

local function drawSlingFront()
  if not level.sling or not shot or shot.state == "flying" or shot.state == "settling" then return end
  worldSpace()
  local fx, fy = level.sling.x * 20, level.sling.y * 20
  local t = objects.world[shot.name]
  drawLine2D(fx + FORK_FRONT[1], fy + FORK_FRONT[2], t.x * 20, t.y * 20, 4, 90, 50, 25, 255)
end

local function drawWorld()
  drawBackgroundNative()
  drawRopes()
  drawSlingBack()
  drawGameNative()
  drawSlingFront()
  drawForegroundNative()
  screenSpace()
end

local function drawStars(count, x, y)
  for i = 1, 3 do
    res.drawSprite("UI", i <= count and "STAR_ON" or "STAR_OFF", x + (i - 1) * 26, y)
  end
end

local function drawHud()
  screenSpace()
  button("menu", 42, 22, "BUTTON_SMALL", "MENU", showMenu)
  for i = 1, stonesLeft do res.drawSprite("UI", "ICON_STONE", 82 + i * 20, 22) end
  res.useFont("small")
  drawText(text("SCORE") .. " " .. string.format("%d", scoreTable.blocks.score), 470, 10, "TOP", "RIGHT")
end

local function drawResult()
  drawRect(0, 0, 0, 0.35, 0, 0, 480, 320, false)
  screenSpace()
  res.drawSprite("UI", "PANEL", 240, 160)
  res.useFont("big")
  res.drawString("texts", result.cleared and "CLEARED" or "FAILED", 240, 84, "TOP", "HCENTER")
  res.useFont("small")
  drawText(text("SCORE") .. " " .. string.format("%d", result.score), 240, 124, "TOP", "HCENTER")
  if result.bonus > 0 then
    drawText(text("BONUS") .. " " .. result.bonus .. " x " .. STONE_BONUS, 240, 146, "TOP", "HCENTER")
  end
  drawStars(result.stars, 214, 184)
  if result.newBest then res.drawString("texts", "NEW_BEST", 240, 206, "TOP", "HCENTER") end
  res.drawString("texts", "TAP", 240, 230, "TOP", "HCENTER")
end

local function drawMenu()
  screenSpace()
  drawRect(0, 0, 0, 0.25, 0, 0, 480, 74, false)
  screenSpace()
  res.useFont("big")
  res.drawString("texts", "TITLE", 240, 12, "TOP", "HCENTER")
  res.useFont("small")
  res.drawString("texts", "SUBTITLE", 240, 46, "TOP", "HCENTER")

  for i, name in ipairs({ "level1", "level2" }) do
    local y = 100 + (i - 1) * 50
    button(name, 130, y, "BUTTON", name == "level1" and "LEVEL_1" or "LEVEL_2", function()
      playSound("click", 1, 3)
      if not startLevel(name) then showMenu() end
    end)
    local best = highscores[name]
    if best then
      drawStars(highscores[name .. "_stars"] or 0, 250, y)
      res.useFont("small")
      drawText(text("BEST") .. " " .. string.format("%d", best), 330, y, "VCENTER", "LEFT")
    end
  end
  button("language", 130, 200, "BUTTON", "LANGUAGE", function()
    playSound("click", 1, 3)
    useLocale(locale == "fi_FI" and "en_EN" or "fi_FI")
    settings.language = locale
    saveLuaFile("settings.lua", "settings", true)
  end)
  button("quit", 130, 250, "BUTTON", "QUIT", function() requestExit() end)

  -- The help, wrapped to the strip along the bottom.
  drawRect(0, 0, 0, 0.45, 0, 276, 480, 320, false)
  screenSpace()
  res.useFont("small")
  clipText("texts", "HELP", 460)
  for i, line in ipairs(clippedText.lines) do
    drawText(line, 240, 279 + (i - 1) * 18, "TOP", "HCENTER")
  end
end

-- ---- The engine's callbacks ------------------------------------------------------------

function updateValues()
end

function createStartUpAssets()
  res.createAudioOutput(2, 16, 22050)
  res.startAudioOutput()
  for _, sheet in ipairs({ "BLOCKS", "INGAME_BIRDS_1", "PARTICLES", "THEMES", "ROCK_TEXTURE", "UI" }) do
    res.createSpriteSheet(imagePath .. "/" .. sheet .. ".sheet")
  end
  res.createBitmapFont(fontPath .. "/small.font")
  res.createBitmapFont(fontPath .. "/big.font")
  res.useFont("small")
  res.createTextGroupSet(localizationPath .. "/texts.loc")
  local code = settings.language
  if code ~= "en_EN" and code ~= "fi_FI" then
    local lang = os.getenv("LANG") or ""
    code = string.sub(lang, 1, 2) == "fi" and "fi_FI" or "en_EN"
  end
  useLocale(code)
  for _, clip in ipairs({ "fling", "stretch", "hit_wood", "hit_rock", "hit_ice", "break", "pop", "click", "win",
                          "lose", "wood_rolling", "rock_rolling", "light_rolling" }) do
    res.createAudio(audioPath .. "/" .. clip .. ".wav", clip)
  end
  res.createAudio(audioPath .. "/music.mp3", "music")
  res.setTrackVolume(0.45, 0)
  setBGColor(142, 204, 236)
end

function gamePaused()
  paused = true
  setPhysicsEnabled(false)
  res.stopAudio("music")
end

function gameResumed()
  paused = false
  setPhysicsEnabled(true)
  if not res.isAudioPlaying("music") then res.playAudio("music", 1, true, 0) end
end

local HIT_SOUNDS = { wood = "hit_wood", rock = "hit_rock", ice = "hit_ice", gloop = "hit_wood", stone = "hit_rock",
                     ground = "hit_rock" }

local function hitSound(material, blow)
  if clock - lastHitSound < HIT_SOUND_GAP or blow < 1 then return end
  lastHitSound = clock
  local sound = HIT_SOUNDS[material]
  if sound then playSound(sound, clamp(blow / 8, 0.2, 1)) end
end

-- Two blocks met; the engine has already lowered their strength and keeps the score.
function blockCollision(a, b, blow, damaged)
  stats.blockHits = stats.blockHits + 1
  local t = objects.world[a]
  if t then hitSound(t.material, blow) end
end

-- The stone hit something.
function birdCollision(bird, other, blow, damage)
  stats.birdHits = stats.birdHits + 1
  if damage > 0 then
    scoreTable.blocks.score = scoreTable.blocks.score + math.floor(damage) * 10
    stats.damage = stats.damage + damage
  end
  local t = objects.world[other]
  if t then hitSound(t.material, blow) end
  if shot and shot.name == bird and not shot.puffed then
    shot.puffed = true
    local s = objects.world[bird]
    addPuffToTrajectory(1, s.x * 20, s.y * 20)
  end
end

function update(dt)
  clock = clock + dt
  buttons = {}
  if mode == "start" then
    showMenu()
  end

  if settleTime then
    settleTime = settleTime - dt
    if settleTime <= 0 then
      settleTime = nil
      setEditing(false)
    end
  end

  local modeBefore = mode
  if mode == "play" then
    tidyWorld()
    updateShot(dt)
  elseif mode == "menu" then
    tidyWorld()
  elseif mode == "result" and keyPressed.LBUTTON then
    showMenu()
  end
  if level then updateCamera(dt) end

  drawWorld()
  if mode == "menu" then
    drawMenu()
  elseif mode == "play" then
    drawHud()
  elseif mode == "result" then
    drawResult()
  end

  -- Buttons answer presses on the picture just drawn, unless the press already
  -- changed the screen.
  local b = pressedButton()
  if b and mode == modeBefore then b.action() end
end
