#pragma once

#include <exception>

// Thrown when the user chooses to stop at the memory limit; the application object catches
// it and ends the program with exit code 1.
class MaxMemoryException : public std::exception
{
};
