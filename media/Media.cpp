// Placeholder until the media layer lands.
