/*
 * Compiles the manager's defaulted constructor and destructor here, not inline in each includer.
 */
#include "halv/PluginManager.h"

namespace halv {

CPluginManager::CPluginManager() = default;

CPluginManager::~CPluginManager() = default;

} // namespace halv
