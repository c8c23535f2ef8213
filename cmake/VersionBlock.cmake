# planora_embed_version_block(target [FILE_DESCRIPTION text] [FILE_TYPE n])
#
# Gives an executable the version block of the project (version, company,
# product, copyright, support telephone and address) in its ELF section
# ".planora_version", so that the program can read its own version
# information. The block is written by planora_mkversionblock at build time and
# added after linking; a new block relinks the program.
function(planora_embed_version_block target)
  cmake_parse_arguments(V "" "FILE_DESCRIPTION;FILE_TYPE" "" ${ARGN})
  if(NOT DEFINED V_FILE_DESCRIPTION)
    set(V_FILE_DESCRIPTION "${PLANORA_FILE_DESCRIPTION}")
  endif()
  if(NOT DEFINED V_FILE_TYPE)
    set(V_FILE_TYPE 1)
  endif()
  if(NOT CMAKE_OBJCOPY)
    find_program(CMAKE_OBJCOPY objcopy REQUIRED)
  endif()
  set(block ${CMAKE_CURRENT_BINARY_DIR}/${target}.versionblock)
  add_custom_command(
    OUTPUT ${block}
    COMMAND planora_mkversionblock ${block}
            --file-version ${PROJECT_VERSION}
            --product-version ${PROJECT_VERSION}
            --file-type ${V_FILE_TYPE}
            "CompanyName=${PLANORA_COMPANY}"
            "FileDescription=${V_FILE_DESCRIPTION}"
            "FileVersion=${PROJECT_VERSION}"
            "InternalName=${target}"
            "LegalCopyright=${PLANORA_COPYRIGHT}"
            "OriginalFileName=${target}"
            "ProductName=${PLANORA_PRODUCT}"
            "ProductVersion=${PROJECT_VERSION}"
            "Telefono=${PLANORA_TELEPHONE}"
            "WWW=${PLANORA_WWW}"
    DEPENDS planora_mkversionblock
    COMMENT "Version block of ${target}"
    VERBATIM)
  add_custom_target(${target}_version_block DEPENDS ${block})
  add_dependencies(${target} ${target}_version_block)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${block})
  # A section that is not loaded: the program reads it from its own file.
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --add-section .planora_version=${block}
            --set-section-flags .planora_version=contents,readonly,noload
            $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
