/*
 * Copies a line's own fields and its ticked methods and tastes into one value, so two snapshots
 * can be compared with ==.
 */
#include "LineChoices.h"

#include "NSATreeClass.h"
#include "NSDishClass.h"

LineChoices LineChoices::of(const NSDishClass& line, const NSATreeClass& methods, const NSATreeClass* tastes) {
    LineChoices c;
    c.m_quantity = line.m_fQuantity;
    c.m_quantity2 = line.m_fQuantity2;
    c.m_extraCharge = line.m_fPrice3;
    c.m_units = line.m_strUnits;
    c.m_price = line.m_strPrice;
    c.m_serving = line.m_iType;
    c.m_remark = line.m_KouwArray;
    // A mark is 1 or it is no choice (-1, 0 or anything the form leaves).
    for (int i = 1; i < methods.m_length; ++i)
        if (methods.m_uint.value(i) == 1) c.m_methods << methods.m_code.value(i) + u'*' + methods.m_str1.value(i);
    // The pointer is tested before each step, so a null taste table just leaves the list empty.
    for (int i = 1; tastes && i < tastes->m_length; ++i)
        if (tastes->m_uint.value(i) == 1) c.m_tastes << tastes->m_code.value(i);
    return c;
}
