#pragma once

// Makes the components known to the form reader and the graphic classes known to pictures.
// Runs once, first thing at start-up.
void RegisterSetupControls();
