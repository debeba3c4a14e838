// Filled in as the feature lands.
