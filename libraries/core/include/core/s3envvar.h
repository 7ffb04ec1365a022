#pragma once

#include <core/s3string.h>

// One environment variable of the process: its value as last read, its name,
// and the value it had when the object was made, so that any change can be
// undone. A missing variable and an empty one both read as "".
class s3EnvVar : public s3String
{
public:
    s3EnvVar() = default;
    explicit s3EnvVar(const s3String& name);
    s3EnvVar(const s3EnvVar&) = default;
    s3EnvVar& operator=(const s3EnvVar&) = default;
    ~s3EnvVar() override;

    s3EnvVar& refresh();
    // Sets the variable for this process and the programs it starts; an empty
    // value removes it. Nothing happens without a name.
    s3EnvVar& set(const s3String& value);
    void unset();
    s3EnvVar& restore();

    s3String name() const { return m_name; }
    s3String savedValue() const { return m_savedValue; }

private:
    s3String m_name;
    s3String m_savedValue;
};

// The variable's value from the process environment; the name PATH is
// matched without regard to case, every other name exactly.
s3String s3GetEnvironmentVariable(const s3String& name);
