# Imported targets for the system's dependencies, all from Debian 12 packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)

# wxWidgets through wx-config: a GUI-free base target and the full GUI target.
find_program(VQ_WX_CONFIG NAMES wx-config REQUIRED)
function(vq_wx_target name components gui)
  if(gui)
    execute_process(COMMAND ${VQ_WX_CONFIG} --cxxflags ${components}
                    OUTPUT_VARIABLE _cflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  else()
    execute_process(COMMAND ${VQ_WX_CONFIG} --cxxflags base
                    OUTPUT_VARIABLE _cflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  execute_process(COMMAND ${VQ_WX_CONFIG} --libs ${components}
                  OUTPUT_VARIABLE _libs OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(_cflags UNIX_COMMAND "${_cflags}")
  separate_arguments(_libs UNIX_COMMAND "${_libs}")
  set(_incs "")
  set(_defs "")
  set(_opts "")
  foreach(f IN LISTS _cflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND _incs "${CMAKE_MATCH_1}")
    elseif(f MATCHES "^-D(.*)")
      # wxUSE_GUI=0 is set by each GUI-free library privately, never passed on.
      if(NOT CMAKE_MATCH_1 STREQUAL "wxUSE_GUI=0")
        list(APPEND _defs "${CMAKE_MATCH_1}")
      endif()
    else()
      list(APPEND _opts "${f}")
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_incs}"
    INTERFACE_COMPILE_DEFINITIONS "${_defs}"
    INTERFACE_COMPILE_OPTIONS "${_opts}"
    INTERFACE_LINK_LIBRARIES "${_libs}")
endfunction()
vq_wx_target(vq::wxbase "base,net,xml" OFF)
vq_wx_target(vq::wxcore "core,base,net,xml" ON)
vq_wx_target(vq::wxgui "core,base,net,xml,adv,html,aui,richtext,gl,webview,propgrid" ON)
# The application shell: the GUI plus the debug report of a crash.
vq_wx_target(vq::wxapp "core,base,net,xml,qa" ON)

# VIGRA ships no CMake package on Debian.
find_path(VQ_VIGRA_INCLUDE vigra/impex.hxx REQUIRED)
find_library(VQ_VIGRA_LIB vigraimpex REQUIRED)
add_library(vq::vigra INTERFACE IMPORTED GLOBAL)
set_target_properties(vq::vigra PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${VQ_VIGRA_INCLUDE}"
  INTERFACE_LINK_LIBRARIES "${VQ_VIGRA_LIB}")

pkg_check_modules(VQ_TINYXML REQUIRED IMPORTED_TARGET GLOBAL tinyxml)
add_library(vq::tinyxml ALIAS PkgConfig::VQ_TINYXML)
pkg_check_modules(VQ_LIBRAW REQUIRED IMPORTED_TARGET GLOBAL libraw)
add_library(vq::libraw ALIAS PkgConfig::VQ_LIBRAW)
pkg_check_modules(VQ_CMINPACK REQUIRED IMPORTED_TARGET GLOBAL cminpack)
add_library(vq::cminpack ALIAS PkgConfig::VQ_CMINPACK)
pkg_check_modules(VQ_SECRET REQUIRED IMPORTED_TARGET GLOBAL libsecret-1)
add_library(vq::secret ALIAS PkgConfig::VQ_SECRET)
# The toolkit's object signals, below the GUI library (the main frame's window-manager close).
pkg_check_modules(VQ_GOBJECT REQUIRED IMPORTED_TARGET GLOBAL gobject-2.0)
add_library(vq::gobject ALIAS PkgConfig::VQ_GOBJECT)

# The TLS of the hosting-service clients (Debian's libcurl4-openssl-dev).
find_package(CURL REQUIRED)

find_package(exiv2 REQUIRED CONFIG)
# The photo import reads through the format libraries directly.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(OpenCL REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(OpenCV REQUIRED COMPONENTS core imgproc video)

if(VQ_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VQ_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
