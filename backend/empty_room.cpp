// A room with no sources yet still builds as a library.
