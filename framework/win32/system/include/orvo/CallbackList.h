#pragma once

// Singly linked lists of bound member functions: the callback lists of
// timers, key triggers and the system facade's idle callbacks. New nodes are
// linked at the head, so a walk from the head calls the most recently linked
// callback first.

#include "orvo/gui/MemberCallback.h"

#include <utility>
#include <vector>

namespace orvo {

template <class... Args> struct TCallbackNode {
    gui::TMemberCallback<Args...> callback;
    TCallbackNode* next = nullptr;
};

// Owns its nodes; not synchronised (its owner guards it).
template <class... Args> class TCallbackList {
public:
    TCallbackList() = default;
    TCallbackList(const TCallbackList&) = delete;
    TCallbackList& operator=(const TCallbackList&) = delete;
    ~TCallbackList() { clear(); }

    TCallbackNode<Args...>* head() const noexcept { return m_head; }
    bool isEmpty() const noexcept { return m_head == nullptr; }

    void push(const gui::TMemberCallback<Args...>& callback)
    {
        auto* node = new TCallbackNode<Args...>{callback, m_head};
        m_head = node;
    }

    // Unlinks and frees the first node bound to the object; false when none is.
    bool remove(const void* object) noexcept
    {
        for (TCallbackNode<Args...>** link = &m_head; *link; link = &(*link)->next) {
            if ((*link)->callback.getObject() == object) {
                TCallbackNode<Args...>* node = *link;
                *link = node->next;
                delete node;
                return true;
            }
        }
        return false;
    }

    // Frees every node, releasing the keepers the records hold.
    void clear() noexcept
    {
        TCallbackNode<Args...>* node = m_head;
        m_head = nullptr;
        while (node) {
            TCallbackNode<Args...>* next = node->next;
            delete node;
            node = next;
        }
    }

    // Calls every callback from the head. The records are copied first, so a
    // callback may link or free nodes of this list while the walk goes on.
    void callAll(Args... args) const
    {
        std::vector<gui::TMemberCallback<Args...>> callbacks;
        for (TCallbackNode<Args...>* node = m_head; node; node = node->next) {
            callbacks.push_back(node->callback);
        }
        for (const auto& callback : callbacks) {
            if (callback) {
                callback(args...);
            }
        }
    }

private:
    TCallbackNode<Args...>* m_head = nullptr;
};

// Links a copy of the record in at the head of the list.
template <class... Args>
void pushListNode(TCallbackList<Args...>& list, const gui::TMemberCallback<Args...>& callback)
{
    list.push(callback);
}

// Frees every node of the list.
template <class... Args> void clearListNodes(TCallbackList<Args...>& list) noexcept
{
    list.clear();
}

} // namespace orvo
