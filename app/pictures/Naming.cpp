/*
 * Maps GLAVEN.CFG's NamingMode number to a Naming and back.
 */
#include "Naming.h"

namespace stormtap {

Naming namingOf(quint8 namingMode)
{
    switch (namingMode) {
    case 0: return Naming::TimeStamp;
    case 2: return Naming::DateTime;
    default: return Naming::Sequential;
    }
}

quint8 namingNumber(Naming naming)
{
    switch (naming) {
    case Naming::TimeStamp: return 0;
    case Naming::Sequential: return 1;
    case Naming::DateTime: return 2;
    }
    // Reached only for a value outside the enum; it is read as sequential.
    return 1;
}

} // namespace stormtap
