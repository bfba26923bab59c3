#pragma once

// Small framework objects shared by the tests of the platform base.

#include "orvo/IURI.h"
#include "orvo/Object.h"
#include "orvo/String.h"

#include <testsupport/StringText.h>

#include <atomic>
#include <string>

namespace orvo::test {

// Counts its destructions into a counter that outlives it.
class CTracked : public CObject {
public:
    explicit CTracked(std::atomic<int>* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~CTracked() override
    {
        if (m_destroyed) {
            ++*m_destroyed;
        }
    }

private:
    std::atomic<int>* m_destroyed;
};

class CTestURI : public CObject, public virtual IURI {
public:
    explicit CTestURI(const char* text) : m_text(text) {}
    P<IURI> clone() const override { return P<IURI>(new CTestURI(m_text), takeOver); }
    String toString() const override { return String(m_text); }

private:
    const char* m_text;
};

using testsupport::utf8;

} // namespace orvo::test
