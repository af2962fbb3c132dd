// Host-internal: closing every open document (module unload).
#pragma once

// Frees every document the host holds.
void FreeOpenDocuments();
