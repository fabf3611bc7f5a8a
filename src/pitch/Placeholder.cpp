// Replaced as the pitch analysis lands.
