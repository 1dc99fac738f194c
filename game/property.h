#pragma once

// A field with a virtual get/set pair named after it: QUORVANE_PROPERTY(int, type_, Type)
// declares `type_`, `getType()` and `setType(int)`. Leaves the class in its public section.
#define QUORVANE_PROPERTY(varType, varName, funName)         \
protected:                                                   \
    varType varName;                                         \
                                                             \
public:                                                      \
    virtual varType get##funName() const { return varName; } \
    virtual void set##funName(varType value) { varName = value; }
