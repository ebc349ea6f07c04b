# The headers of registry that the other folders of src/ui may include; the rest are its own.
set(ui_interface
  RegistryBar.h
  RegistryRights.h
)
