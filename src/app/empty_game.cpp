// Keeps the game object library non-empty while a folder has no sources yet.
