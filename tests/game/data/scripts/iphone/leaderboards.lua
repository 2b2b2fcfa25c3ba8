main = "board.main"
