-- The embedded ACS database: the tables and columns Velmora reads, as SQLite.
--
-- Storage conventions:
--   GUIDs       TEXT, upper case in braces: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
--   date-times  TEXT 'YYYY-MM-DD HH:MM:SS.mmm' (dates carry a zero time), so text order is time order
--   Booleans    INTEGER 0/1
--   pictures    BLOB
-- Texts the program compares use ACS_CI, the Unicode case-insensitive collation that
-- db::registerAcsFunctions installs; it must be registered before this script runs and on every
-- connection that reads the file.
--
-- Columns are nullable and codes unchecked on purpose: the program must cope with what a real
-- ACS holds (missing links, unknown states), and test fixtures build such rows from this script.

CREATE TABLE EmployeeGroup (
    _id                      TEXT PRIMARY KEY NOT NULL,
    Name                     TEXT COLLATE ACS_CI,
    ParentID                 TEXT,               -- parent group's _id; NULL at the top
    IsRemoved                INTEGER DEFAULT 0,  -- 0 current, 1 deleted
    IsAccessLevelsInherited  INTEGER DEFAULT 0,  -- access levels are the parent's
    IsWorkSchedulesInherited INTEGER DEFAULT 0
);
CREATE INDEX EmployeeGroup_Name ON EmployeeGroup (Name);
CREATE INDEX EmployeeGroup_ParentID ON EmployeeGroup (ParentID);

CREATE TABLE EmployeePosition (
    _id       TEXT PRIMARY KEY NOT NULL,
    Name      TEXT COLLATE ACS_CI,
    IsRemoved INTEGER DEFAULT 0
);

CREATE TABLE Employee (
    _id                      TEXT PRIMARY KEY NOT NULL,
    LastName                 TEXT COLLATE ACS_CI,
    FirstName                TEXT COLLATE ACS_CI,
    SecondName               TEXT COLLATE ACS_CI,  -- patronymic; its last letter gives the sex
    FullName                 TEXT COLLATE ACS_CI,
    ResidentialAddress       TEXT COLLATE ACS_CI,
    PassportDateOfBirth      TEXT,
    TableNumber              TEXT COLLATE ACS_CI,
    Comment                  TEXT COLLATE ACS_CI,
    CreationDateTime         TEXT,
    ModificationDateTime     TEXT,
    IsLocked                 INTEGER DEFAULT 0,
    IsRemoved                INTEGER DEFAULT 0,
    EmployeeGroupID          TEXT,
    EmployeePositionID       TEXT,
    IsAccessLevelsInherited  INTEGER DEFAULT 1,    -- access levels are the group's
    IsWorkSchedulesInherited INTEGER DEFAULT 1
);
CREATE INDEX Employee_LastName ON Employee (LastName);
CREATE INDEX Employee_EmployeeGroupID ON Employee (EmployeeGroupID);

-- EmployeeImageType: 0 photo, 1 passport scan.
CREATE TABLE EmployeePhoto (
    _ID               TEXT PRIMARY KEY NOT NULL,
    EmployeeID        TEXT,
    Photo             BLOB,
    EmployeeImageType INTEGER DEFAULT 0
);
CREATE INDEX EmployeePhoto_Employee_Type ON EmployeePhoto (EmployeeID, EmployeeImageType);

-- Pass events. DriverID is the device's resource id; its name is in Property.
CREATE TABLE Log (
    _id        INTEGER PRIMARY KEY NOT NULL,  -- 64-bit
    DateTime   TEXT,
    Message    TEXT COLLATE ACS_CI,
    Details    TEXT COLLATE ACS_CI,
    EmployeeID TEXT,
    DriverID   TEXT
);
CREATE INDEX Log_Employee_DateTime ON Log (EmployeeID, DateTime, DriverID);
CREATE INDEX Log_DateTime ON Log (DateTime);

-- Named values of ACS resources; a device's name is its row with PropertyName 'Name'.
CREATE TABLE Property (
    _idResource  TEXT NOT NULL,
    PropertyName TEXT COLLATE ACS_CI NOT NULL,
    Value        TEXT COLLATE ACS_CI
);
CREATE INDEX Property_Resource_Name ON Property (_idResource, PropertyName);

CREATE TABLE PhoneNumbers (
    EmployeeId  TEXT,
    CountryCode TEXT,
    CityCode    TEXT,
    Number      TEXT,
    Description TEXT COLLATE ACS_CI,
    PhoneOrder  INTEGER
);
CREATE INDEX PhoneNumbers_EmployeeId ON PhoneNumbers (EmployeeId, PhoneOrder);

CREATE TABLE CardType (
    _id  TEXT PRIMARY KEY NOT NULL,
    Name TEXT COLLATE ACS_CI
);

CREATE TABLE AcsKeys (
    KeyNumber  INTEGER PRIMARY KEY NOT NULL,  -- 64-bit card number
    StartDate  TEXT,
    EndDate    TEXT,
    CardTypeID TEXT                           -- NULL: type not defined
);

-- AssignmentModificationType: 0 active, 1 removed, 2 lost.
CREATE TABLE AcsKey2EmployeeAssignment (
    EmployeeId                     TEXT,
    AcsKeyId                       INTEGER,   -- AcsKeys.KeyNumber
    AssignmentModificationType     INTEGER,
    AssignmentModificationDateTime TEXT
);
CREATE INDEX AcsKey2EmployeeAssignment_EmployeeId ON AcsKey2EmployeeAssignment (EmployeeId);

CREATE TABLE AcsAccessLevel (
    _ID         TEXT PRIMARY KEY NOT NULL,
    NAME        TEXT COLLATE ACS_CI,
    DESCRIPTION TEXT COLLATE ACS_CI
);

CREATE TABLE EmployeeAcsAccessLevel (
    EmployeeID       TEXT,
    AcsAccessLevelID TEXT,
    ENDDATE          TEXT
);
CREATE INDEX EmployeeAcsAccessLevel_EmployeeID ON EmployeeAcsAccessLevel (EmployeeID);

CREATE TABLE EmployeeGroupAcsAccessLevel (
    EmployeeGroupID  TEXT,
    AcsAccessLevelID TEXT,
    ENDDATE          TEXT
);
CREATE INDEX EmployeeGroupAcsAccessLevel_EmployeeGroupID ON EmployeeGroupAcsAccessLevel (EmployeeGroupID);
