// The framework's root class: run-time class information, a virtual
// destructor and a (never used) serialisation hook, in that slot order.
#pragma once

class CArchive;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
};

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& archive);

protected:
    CObject() = default;
};
