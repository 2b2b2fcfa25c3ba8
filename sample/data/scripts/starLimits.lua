-- The scores a cleared level needs for one, two and three stars (starTable).
level1 = { 2500, 4000, 5500 }
level2 = { 3000, 5000, 7000 }
