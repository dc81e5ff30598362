#pragma once

// Shared steps of the entry factories: an entry is written as its class tag followed by its own record, and
// read back by the constructor from a stream, which reports success in m_bOK.

#include "Serializable.h"

#include <istream>
#include <string>

template <typename E> void WriteTagged(std::string& s, const E* e)
{
    Serializable::AddSerialization(s, e->GetClassNameViaObject());
    e->Serialize(s);
}

// Reads one entry of concrete class C; null (and nothing left behind) when its record does not read.
template <typename C> C* ReadChecked(std::istream& is)
{
    C* e = new C(is);
    if (!e->m_bOK) {
        delete e;
        return nullptr;
    }
    return e;
}
