// Replaced as the building blocks land.
