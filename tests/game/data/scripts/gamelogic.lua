-- The main script of the game tests' data set: the first frame loads a level, the
-- second keeps what it found in the settings and quits.
zoomLevel = 1
frames = 0
function updateValues() end
function createStartUpAssets() end
function gamePaused() end
function gameResumed() end
function update(dt)
  frames = frames + 1
  if frames == 1 then
    loadLevel("levels/Level1")
  elseif frames == 2 then
    settings.stars = loadedObjects.stars
    settings.wood = blockTable.wood.strength
    settings.board = leaderboards.main
    requestExit()
  end
end
