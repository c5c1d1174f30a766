# Embeds the release public keys (NIVRA_RELEASE_KEYS, a list of PEM files)
# into release_keys.h. There is no built-in trusted key: a Windows build
# without one does not configure.
set(_keys_source "")
set(NIVRA_TRUSTS_TEST_KEY OFF)
file(READ "${PROJECT_SOURCE_DIR}/tests/keys/test-release-pub.pem" _test_pem)
string(STRIP "${_test_pem}" _test_pem)
foreach(_key IN LISTS NIVRA_RELEASE_KEYS)
    if(NOT EXISTS "${_key}")
        message(FATAL_ERROR "NIVRA_RELEASE_KEYS: no such file: ${_key}")
    endif()
    file(READ "${_key}" _pem)
    if(NOT _pem MATCHES "-----BEGIN PUBLIC KEY-----")
        message(FATAL_ERROR "NIVRA_RELEASE_KEYS: ${_key} is not a PEM public key")
    endif()
    string(STRIP "${_pem}" _pem)
    if(_pem STREQUAL _test_pem)
        set(NIVRA_TRUSTS_TEST_KEY ON)
    endif()
    string(APPEND _keys_source "    R\"pem(${_pem})pem\",\n")
endforeach()

if(WIN32 AND _keys_source STREQUAL "")
    message(FATAL_ERROR
        "NIVRA_RELEASE_KEYS is empty: the programs need at least one release public key "
        "(a PEM file) to check program files. Pass -DNIVRA_RELEASE_KEYS=path/to/release-pub.pem; "
        "the windows-test preset passes the test key in tests/keys, for the tests and the demo.")
endif()
if(NIVRA_TRUSTS_TEST_KEY)
    message(WARNING
        "This build trusts the test key in tests/keys, whose private half is in the repository: "
        "anyone can sign a program it takes. It is for the tests and the demo only; do not ship it.")
endif()

file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/generated/keys/release_keys.h" CONTENT
"#pragma once

#include <string>
#include <vector>

// Generated from NIVRA_RELEASE_KEYS: the public keys (PEM) whose signatures
// make a program file authentic.
inline std::vector<std::string> ReleaseKeys()
{
    return {
${_keys_source}    };
}
" @ONLY)

add_library(nivra_release_keys INTERFACE)
# A folder of its own, so that only what links the keys sees them.
target_include_directories(nivra_release_keys INTERFACE "${PROJECT_BINARY_DIR}/generated/keys")
