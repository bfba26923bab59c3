/*
 * Supplies readable type names, the default toString(), and the run-time cast that asks an object
 * for other objects it can be reached through. Names are demangled once per type and cached under
 * a lock, so getTypeName can be called from several threads.
 */
#include "orvo/Object.h"

#include "orvo/String.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <typeindex>

namespace orvo {

const char* getTypeName(const std::type_info& type)
{
    // Demangled names are kept for the life of the process so that strings
    // may borrow them.
    static std::mutex* const lock = new std::mutex();
    static auto* const names = new std::map<std::type_index, std::string>();
    std::lock_guard<std::mutex> guard(*lock);
    auto found = names->find(std::type_index(type));
    if (found != names->end()) {
        return found->second.c_str();
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // If demangling fails, the raw name is cached instead. free accepts the null pointer left in
    // that case.
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return names->emplace(std::type_index(type), std::move(name)).first->second.c_str();
}

String CObject::toString() const
{
    return String(getTypeName(typeid(*this))) + " object";
}

namespace detail {

void* castThroughQuery(IBase* object, const std::type_info& target, bool followDelegate,
                       void* (*tryCast)(IBase*))
{
    if (!object) {
        return nullptr;
    }
    IBase* delegate = nullptr;
    IBase::CastNode* subObjects = nullptr;
    if (!object->queryCast(target, delegate, subObjects)) {
        return nullptr;
    }
    // A delegate answers in place of the object, so its result is final even when null.
    if (delegate && followDelegate) {
        return castThroughQuery(delegate, target, true, tryCast);
    }
    if (void* result = tryCast(object)) {
        return result;
    }
    // Sub-objects are searched depth first and the first match wins. Passing false means their
    // delegates are not followed.
    for (IBase::CastNode* node = subObjects; node; node = node->next) {
        if (void* result = castThroughQuery(node->object, target, false, tryCast)) {
            return result;
        }
    }
    return nullptr;
}

} // namespace detail

} // namespace orvo
