particles = {}
