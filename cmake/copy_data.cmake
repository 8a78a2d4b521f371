# cmake -DFROM=dir -DTO=dir -P copy_data.cmake: copies the engine's data files
# (bitbases *.qbb, books *.qcb) from one build directory to another.
file(GLOB data_files ${FROM}/*.qbb ${FROM}/*.qcb)
if(NOT data_files)
  message(FATAL_ERROR "no data files in ${FROM}")
endif()
file(COPY ${data_files} DESTINATION ${TO})
