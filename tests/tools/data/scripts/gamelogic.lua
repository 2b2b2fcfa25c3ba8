-- A main script of the tools' test data set.
function updateValues()
  greeting = "hello from the data folder"
end
