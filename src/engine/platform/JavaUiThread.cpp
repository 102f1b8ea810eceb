/*
 * Drains JavaBridge's queue once per EndOfFrame call, ignoring the returned count.
 */
#include "engine/platform/JavaUiThread.h"

#include "engine/platform/JavaBridge.h"

namespace engine {

void JavaUiThread::EndOfFrame() { JavaBridge::RunUiThreadQueue(); }

}  // namespace engine
