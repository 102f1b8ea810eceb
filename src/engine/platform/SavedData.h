#pragma once
// Making written saves durable where the file system alone does not. On the desktop a file that was
// written, synced and renamed is already on disk; in the browser the data folder is an IndexedDB
// mirror held in memory, copied out to the database only when asked.

namespace engine {

/// Called after the preferences (or anything else in the data folder) were written: starts copying
/// the data folder to durable storage where that needs a step of its own (the browser), and returns
/// at once. A copy that fails is reported once on the page; the game goes on.
void PersistSavedData();

}  // namespace engine
