#pragma once
// When the program was built ("May 30 2023", "22:47:07"), kept in a unit of its own so that
// nothing else is rebuilt for it.
namespace velquin {
const char* BuildDate();
const char* BuildTime();
}  // namespace velquin
