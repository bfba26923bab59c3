#pragma once

// The catalogue of transition and filter plug-ins. It is filled from the
// animations and filter folders by the editing tools; until then it is
// empty.

#include "orvo/Object.h"

namespace halv {

class CPluginManager : public orvo::CObject {
public:
    CPluginManager();
    ~CPluginManager() override;
};

} // namespace halv
