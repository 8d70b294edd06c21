/*
 * Gives the root class one static class record and an empty Serialize.
 */
#include "framework/object.h"

namespace {
const CRuntimeClass kObjectClass = {"CObject", sizeof(CObject)};
}  // namespace

const CRuntimeClass* CObject::GetRuntimeClass() const { return &kObjectClass; }

void CObject::Serialize(CArchive&) {}
