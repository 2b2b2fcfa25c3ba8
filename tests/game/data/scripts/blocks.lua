wood = {strength = 5}
