#pragma once

// An action that runs a function, for the tests of the GUI-thread machinery.

#include "orvo/ISystem.h"
#include "orvo/Object.h"

#include <functional>
#include <utility>

namespace orvo::test {

class CFunctionAction : public CObject, public virtual IAction {
public:
    explicit CFunctionAction(std::function<void()> function) : m_function(std::move(function)) {}
    void run() override { m_function(); }

private:
    std::function<void()> m_function;
};

inline P<IAction> action(std::function<void()> function)
{
    return createObject<CFunctionAction>(std::move(function));
}

} // namespace orvo::test
