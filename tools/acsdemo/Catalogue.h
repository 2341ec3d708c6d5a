#pragma once

#include <span>

namespace acsdemo {

// The fixed reference data of the demo site: what a mid-sized plant's ACS holds.
// Lists inside one text are separated by '|'.

// Where a department's people work, which decides the doors they use.
enum class Workplace { Office, Plant, Warehouse, Security };

struct DepartmentSpec
{
    const char *name;
    int parent; // index in departments(), -1 at the top
    int weight; // relative head count; 0 for a removed department
    Workplace workplace;
    const char *positions;  // the first one is the head of the department
    const char *levels;     // access levels assigned to the department
    const char *innerDoors; // devices inside the department's area
    bool inheritsLevels;    // takes the parent's access levels
    bool removed;
    bool shiftWork; // round-the-clock shifts instead of office hours
};

struct PositionSpec
{
    const char *name;
    bool removed;
};

enum class DeviceRole { Entry, Exit, Door };

struct DeviceSpec
{
    const char *label; // how the catalogue refers to it; its Name property when named
    bool named;        // false: a controller nobody has named in the ACS
    DeviceRole role;
    const char *model;
};

struct AccessLevelSpec
{
    const char *name;
    const char *description;
};

std::span<const DepartmentSpec> departments();
// Positions not held by any department's list: kept, but removed from use.
std::span<const PositionSpec> retiredPositions();
std::span<const DeviceSpec> devices();
std::span<const AccessLevelSpec> accessLevels();
std::span<const char *const> cardTypes();
std::span<const char *const> cities();
std::span<const char *const> streets();
std::span<const char *const> comments();
std::span<const char *const> phoneKinds();
std::span<const char *const> mobileCodes();

// Index of a device by label; throws when the catalogue names a device it does not hold.
int deviceIndex(const char *label);

} // namespace acsdemo
